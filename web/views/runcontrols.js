// The run's controls under the editor: Run, Cancel and the progress of a
// long run, which follow the run's life in the store, and their keys from
// anywhere on the page: Ctrl+Enter (Cmd+Enter) runs, Escape cancels. Run
// and Cancel ask the page's runner (`onRun()`, `onCancel()`). This view
// alone writes #run, #cancel and #progress.
export function createRunControls({ run, cancel, progress }, store, { onRun, onCancel }) {
    run.addEventListener('click', onRun);
    cancel.addEventListener('click', onCancel);
    document.addEventListener('keydown', (event) => {
        if (event.defaultPrevented)
            return;
        if (event.key === 'Escape')
            onCancel();
        // (the editor handles its own Ctrl+Enter)
        if ((event.ctrlKey || event.metaKey) && event.key === 'Enter') {
            event.preventDefault();
            onRun();
        }
    });
    store.subscribe((state) => [state.runState, state.runPart], ([runState, part]) => {
        cancel.disabled = runState !== 'running';
        progress.hidden = runState !== 'running' || part === null;
        if (part !== null)
            progress.value = part;
    });
}
