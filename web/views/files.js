// A file chosen or dropped on the page: text of at most EDITOR_MAX_BYTES
// (UTF-8, or UTF-16 said and decoded) goes into the editor; a larger one,
// or one in another encoding (said first), runs as the file's bytes.
// This view alone writes #file and the page's dropping mark.
import { fileEncoding } from '../run/encoding.js';
import { sizeText } from '../run/sizes.js';

const EDITOR_MAX_BYTES = 2 * 1024 * 1024;

export function createFiles({ input, body }, store, { runBytes }) {
    const take = (file) => {
        performance.mark('file-chosen');
        store.dispatch('said', { text: `Reading ${file.name} (${sizeText(file.size)})…` });
        file.arrayBuffer().then((buffer) => {
            const bytes = new Uint8Array(buffer);
            const encoding = fileEncoding(bytes, file.name);
            if (encoding.kind === 'utf-8' && bytes.length <= EDITOR_MAX_BYTES) {
                store.dispatch('loaded', { text: new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes) });
            } else if (encoding.text !== undefined) {
                // UTF-16: its text, as the UTF-8 that the analyser reads
                const utf8 = new TextEncoder().encode(encoding.text);
                if (utf8.length <= EDITOR_MAX_BYTES) {
                    store.dispatch('loaded', { text: encoding.text });
                    store.dispatch('saidStanding', { text: encoding.said });
                } else {
                    store.dispatch('exerciseClosed');
                    runBytes(utf8, { kind: 'file', name: file.name, said: encoding.said });
                }
            } else {
                store.dispatch('exerciseClosed');
                runBytes(bytes, { kind: 'file', name: file.name, said: encoding.said ?? null });
            }
        });
    };
    input.addEventListener('change', (event) => {
        const [file] = event.target.files;
        if (file)
            take(file);
    });
    document.addEventListener('dragover', (event) => {
        event.preventDefault();
        body.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => body.classList.remove('dropping'));
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        body.classList.remove('dropping');
        const [file] = event.dataTransfer.files;
        if (file)
            take(file);
    });
}
