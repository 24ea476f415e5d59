// On a narrow screen, the views that the learner is using next to the
// program: a row of buttons under the editor, each bringing one view up
// under it (the others follow in their usual order); the part of the page
// that a lesson points at is brought up the same way. On a wide screen,
// where every view is beside the program, the row is not shown. This view
// alone writes #tabs; the style places the view it names
// (#tabs[data-under]).
import { tourTarget } from '../store/tour.js';

export function createTabs(bar, store) {
    const buttons = [...bar.querySelectorAll('button[data-tab]')];
    const choose = (name) => {
        if (name === null || !buttons.some((b) => b.dataset.tab === name))
            return;
        bar.dataset.under = name;
        for (const button of buttons)
            button.setAttribute('aria-pressed', String(button.dataset.tab === name));
    };
    for (const button of buttons) {
        button.setAttribute('aria-pressed', 'false');
        button.addEventListener('click', () => choose(button.dataset.tab));
    }
    store.subscribe(tourTarget, choose);
}
