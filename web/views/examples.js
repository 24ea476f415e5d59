// The examples' menu, what the example chosen shows, and "Reset to the
// example". The arrow keys move through the menu without loading: a choice
// is a click in the open menu, or Enter. This view alone writes #examples,
// #example-about and #reset-example.
export function createExamples({ menu, about, reset }, store, examples) {
    const onLoad = (text) => store.dispatch('loaded', { text });
    for (const example of examples) {
        const option = document.createElement('option');
        option.value = example.name;
        option.textContent = example.name;
        menu.append(option);
    }
    let loaded = null;  // the example last loaded
    let browsingByKeys = false;

    // a word in backquotes is code
    const showAbout = (example) => {
        about.replaceChildren();
        if (!example)
            return;
        example.about.split('`').forEach((piece, i) => {
            if (i % 2 === 0) {
                about.append(piece);
            } else {
                const code = document.createElement('code');
                code.textContent = piece;
                about.append(code);
            }
        });
    };
    const chosen = () => examples.find((e) => e.name === menu.value);
    const choose = () => {
        const example = chosen();
        showAbout(example);
        if (!example)
            return;
        loaded = example;
        reset.disabled = false;
        onLoad(example.text);
    };
    menu.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
            event.preventDefault();
            browsingByKeys = false;
            choose();
        } else if (event.key.startsWith('Arrow') || event.key === 'Home' || event.key === 'End' || event.key.length === 1) {
            browsingByKeys = true;
        }
    });
    menu.addEventListener('change', () => {
        if (browsingByKeys) {
            showAbout(chosen());
            store.dispatch('said', { text: 'Press Enter to load the example.' });
            return;
        }
        choose();
    });
    menu.addEventListener('pointerdown', () => {
        browsingByKeys = false;
    });
    reset.addEventListener('click', () => {
        if (loaded)
            onLoad(loaded.text);
    });
}
