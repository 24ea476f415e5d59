// The status line: what stays said while the text is the one it was said
// of (a link that could not be read, a browser that does not keep the
// program), then each run's verdict or what the page says of an action,
// so that no later verdict hides the first. This view alone writes
// #status.
import { statusText } from '../store/derive.js';

export function createStatus(element, store) {
    store.subscribe(statusText, (said) => {
        element.textContent = said;
    });
}
