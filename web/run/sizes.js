// A number of bytes as people read it: "0 bytes", "1 byte", "512 bytes",
// then in decimal units (a kilobyte is 1,000 bytes), with a decimal under
// ten where it is not nought: "1 KB", "1.5 KB", "12 KB", "999 KB",
// "3.4 MB", "1.2 GB".
const UNITS = ['KB', 'MB', 'GB', 'TB'];

export function sizeText(bytes) {
    if (bytes < 1000)
        return bytes === 1 ? '1 byte' : `${bytes} bytes`;
    for (let unit = 0; ; unit++) {
        const size = 1000 ** (unit + 1);
        // rounded first, and the unit chosen after, so that 999,999 bytes
        // are "1 MB", not "1000 KB"
        let shown = Math.round(bytes / (size / 10)) / 10;
        if (shown >= 10)
            shown = Math.round(bytes / size);
        if (shown < 1000 || unit === UNITS.length - 1)
            return `${shown} ${UNITS[unit]}`;
    }
}
