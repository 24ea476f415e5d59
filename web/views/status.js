// The status line, and its one writer: each run's verdict and what the
// page says of an action come after what stays said while the program is
// still the one it was said of (a link that could not be read, a browser
// that does not keep the program), so that no later verdict hides it.
export function createStatus(element, programNow) {
    let standing = null;  // {text, program}: the program it was said of
    return {
        say(text) {
            const note = standing !== null && standing.program === programNow() ? `${standing.text} ` : '';
            element.textContent = `${note}${text}`;
        },
        // says what stays said while the program is as it is now
        sayStanding(text) {
            standing = { text, program: programNow() };
            element.textContent = text;
        },
    };
}
