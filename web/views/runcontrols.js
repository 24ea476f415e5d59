// The run's controls under the editor: Run, Cancel and the progress of a
// long run, which follow the run's life in the store. Run and Cancel ask
// the page's runner (`run()`, `cancel()`). This view alone writes #run,
// #cancel and #progress.
export function createRunControls({ run, cancel, progress }, store, { onRun, onCancel }) {
    run.addEventListener('click', onRun);
    cancel.addEventListener('click', onCancel);
    store.subscribe((state) => [state.runState, state.runPart], ([runState, part]) => {
        cancel.disabled = runState !== 'running';
        progress.hidden = runState !== 'running' || part === null;
        if (part !== null)
            progress.value = part;
    });
}
