// The analyser's runs: its workers, and a run's life from the bytes sent to
// the result that comes back (or the failure, or the cancel). Nothing here
// shows anything: what happens goes to the handlers.
//
// Every message between the page and a worker has a `type`; worker.js
// lists them.

// What failed in an analyser's worker, in words, by the stage it failed at.
const FAILED = {
    start: 'its worker could not start',
    unpack: 'its module could not be unpacked',
    compile: 'its module did not compile',
    run: 'it stopped with an error',
};

// A worker with the analyser's module (`deflatedModule()` gives its
// bytes): its answers go to `onMessage`; a failure inside it ends it and
// goes to `onFailure(id, words)`, once (id null where the failure belongs
// to no message).
export function analyserWorker(url, deflatedModule, onMessage, onFailure) {
    let made = null;
    let started = false;
    let failed = false;
    const fail = (id, stage, error) => {
        if (failed)
            return;
        failed = true;
        made?.terminate();
        onFailure(id, `${FAILED[stage]} (${error})`);
    };
    try {
        made = new Worker(url);
    } catch (error) {
        queueMicrotask(() => fail(null, 'start', error));
        return { postMessage() {}, terminate() {} };
    }
    made.onmessage = ({ data }) => {
        if (data.type === 'ready')
            started = true;
        else if (data.type === 'failed')
            fail(data.id, data.stage, data.error);
        else if (!failed)
            onMessage(data);
    };
    made.onerror = (event) => {
        event.preventDefault();
        fail(null, started ? 'run' : 'start', event.message || 'the browser gave no reason');
    };
    made.onmessageerror = () => fail(null, 'run', 'a message could not be read');
    made.postMessage({ type: 'module', deflated: deflatedModule() });
    return made;
}

// The main runs, one at a time: run(input, source) drops a run in
// progress. Handlers: onStart(run), onProgress(part, run) once a run is
// slow, onEnd() when a run ends however it ends, then onReport(run,
// result, reportBytes) or onFailure(words). A run: {id, input, bytes,
// source, started}.
const PROGRESS_AFTER_MS = 300;

export function createRunner(url, deflatedModule, { onStart, onProgress, onReport, onFailure, onEnd }) {
    let worker = null;
    let count = 0;
    let current = null;
    const end = () => {
        current = null;
        onEnd();
    };
    const start = () => {
        worker = analyserWorker(url, deflatedModule, (message) => {
            if (!current || message.id !== current.id)
                return;
            if (message.type === 'progress') {
                if (performance.now() - current.started > PROGRESS_AFTER_MS)
                    onProgress(message.part, current);
                return;
            }
            const done = current;
            end();
            onReport(done, message.result, new Uint8Array(message.report, 0, message.reportLength));
        }, (id, words) => {
            worker = null;
            if (current) {
                end();
                onFailure(words);
            }
        });
    };
    return {
        run(input, source) {
            if (current)
                this.stop();
            if (!worker)
                start();
            // (the length first: a file's bytes go over without a copy)
            current = { id: ++count, input, bytes: input.length, source, started: performance.now() };
            onStart(current);
            worker.postMessage({ type: 'run', id: current.id, input }, source.kind === 'file' ? [input.buffer] : []);
        },
        // ends the run in progress without a result: the worker goes, with
        // the module instance it was running; false when none was
        stop() {
            if (!current)
                return false;
            worker.terminate();
            worker = null;
            end();
            return true;
        },
        busy: () => current !== null,
    };
}
