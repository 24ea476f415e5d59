// The status line: what stays said while the text is the one it was said
// of (a link that could not be read, a browser that does not keep the
// program), then each run's verdict or what the page says of an action,
// so that no later verdict hides the first. This view alone writes
// #status.
export function createStatus(element, store) {
    store.subscribe((state) => [state.status, state.version], ([{ text, standing }], state) => {
        const note = standing !== null && standing.version === state.version ? standing.text : '';
        const said = [note, text].filter(Boolean).join(' ');
        if (element.textContent !== said)
            element.textContent = said;
    });
}
