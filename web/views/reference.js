// The reference beside the editor, open on a first visit; opened, with the focus on its summary,
// when the store asks (an empty program's offer). This view alone writes
// #reference.
export function createReference(reference, store) {
    // open beside the editor on a first visit
    store.subscribe((state) => state.tour.first, (first) => {
        if (first)
            reference.open = true;
    });
    store.subscribe((state) => state.reference, (asked) => {
        if (asked === null)
            return;
        reference.open = true;
        reference.querySelector('summary').focus();
    });
}
