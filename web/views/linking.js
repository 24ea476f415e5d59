// The switch that marks the statement at hand in every view. This view
// alone writes #link-views.
export function createLinking(box, store) {
    box.addEventListener('change', () => store.dispatch('linkingSet', { on: box.checked }));
    store.subscribe((state) => state.linking, (on) => {
        box.checked = on;
    });
}
