// The reference under the editor: opened, with the focus on its summary,
// when the store asks (an empty program's offer). This view alone writes
// #reference.
export function createReference(reference, store) {
    store.subscribe((state) => state.reference, (asked) => {
        if (asked === null)
            return;
        reference.open = true;
        reference.querySelector('summary').focus();
    });
}
