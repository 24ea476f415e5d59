// What encoding a file's bytes are in, told before it runs, since the
// analyser reads UTF-8 bytes:
//   {kind: 'utf-8'}                          as the analyser reads it
//   {kind: 'utf-16le' | 'utf-16be', text, said}
//       UTF-16 by its byte-order mark, or by NUL bytes in every other
//       place (the high bytes of ASCII characters); `text` is what it
//       says, without its mark
//   {kind: 'latin-1', said}   not UTF-8, but only bytes a Latin-1 text has
//   {kind: 'binary', said}    none of these, or NUL bytes in UTF-8
// `said` is a sentence for a person, of the file `name`.

const UTF16_SAID = (name, order) =>
    `${name} is UTF-16 text (${order}): it is read as its text, in UTF-8, the encoding the analyser reads.`;
const LATIN1_SAID = (name) =>
    `${name} is not UTF-8: it reads as Latin-1 text, and runs as its bytes, as the analyser would read them.`;
const BINARY_SAID = (name) =>
    `${name} is not text (not UTF-8, UTF-16 or Latin-1): it runs as its bytes, as the analyser would read them.`;

// Whether the bytes are pairs whose NUL bytes are all in one place of the
// pair (the first, for `high`; else the second), and three pairs in four
// have one there: UTF-16 text mostly of ASCII characters.
function nulsEveryOther(bytes, high) {
    if (bytes.length < 2 || bytes.length % 2 !== 0)
        return false;
    let nuls = 0;
    for (let i = 0; i < bytes.length; i += 2) {
        const [zero, other] = high ? [bytes[i], bytes[i + 1]] : [bytes[i + 1], bytes[i]];
        if (other === 0)
            return false;
        if (zero === 0)
            nuls++;
    }
    return nuls * 4 >= (bytes.length / 2) * 3;
}

function decoded(bytes, encoding) {
    try {
        return new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes);
    } catch {
        return null;
    }
}

// Whether the bytes are UTF-8, read a part at a time, so that a large
// file is not made a string.
function isUtf8(bytes) {
    const decoder = new TextDecoder('utf-8', { fatal: true });
    const part = 1 << 20;
    try {
        for (let at = 0; at < bytes.length; at += part)
            decoder.decode(bytes.subarray(at, at + part), { stream: true });
        decoder.decode();
        return true;
    } catch {
        return false;
    }
}

// The bytes of a Latin-1 text: its printable characters, tab, line feed,
// form feed and carriage return (not the control codes 0x80 to 0x9f).
function isLatin1(bytes) {
    for (let i = 0; i < bytes.length; i++) {
        const b = bytes[i];
        if (!(b === 0x09 || b === 0x0a || b === 0x0c || b === 0x0d || (b >= 0x20 && b <= 0x7e) || b >= 0xa0))
            return false;
    }
    return true;
}

export function fileEncoding(bytes, name = 'The file') {
    const utf16 = (kind, from, order) => {
        const text = decoded(bytes.subarray(from), kind);
        return text === null ? null : { kind, text, said: UTF16_SAID(name, order) };
    };
    const bom = bytes.length >= 2 ? (bytes[0] << 8) | bytes[1] : -1;
    // (FF FE 00 00 opens UTF-32, which is none of these)
    const utf32 = bytes.length >= 4 && bom === 0xfffe && bytes[2] === 0 && bytes[3] === 0;
    const found = utf32 ? null
        : bom === 0xfffe ? utf16('utf-16le', 2, 'little-endian')
        : bom === 0xfeff ? utf16('utf-16be', 2, 'big-endian')
        : nulsEveryOther(bytes, false) ? utf16('utf-16le', 0, 'little-endian, without a byte-order mark')
        : nulsEveryOther(bytes, true) ? utf16('utf-16be', 0, 'big-endian, without a byte-order mark')
        : null;
    if (found)
        return found;
    if (!bytes.includes(0) && isUtf8(bytes))
        return { kind: 'utf-8' };
    if (isLatin1(bytes))
        return { kind: 'latin-1', said: LATIN1_SAID(name) };
    return { kind: 'binary', said: BINARY_SAID(name) };
}
