// The sum by operation: the total of the program that the views keep,
// written as what each operation adds, one row an operation, under the
// printed term of its power of n, in that term's colour (why.js groups
// them). The rows are drawn with the model, after the report is painted;
// their figures come with the statements' costs, and once a power's
// figures are all in, its note says where they do not add up to it.
// Hidden while an exercise asks for the cost. A row under the mouse or at
// the focus marks its operation in every view, a heading its term's
// operations. This view alone writes #why.
import { createMarks, createTermMarks, pointsAtStatements, termAt } from './linked.js';
import { afterPaint, pointedByTour, setStale } from './dom.js';
import { polynomialText, powerName } from '../run/report.js';
import { answersHidden, keptStale, linkedIdIn, linkedParts } from '../store/derive.js';

// The most rows drawn; the rest are counted.
const MAX_ROWS = 200;

const code = (text) => {
    const element = document.createElement('code');
    element.textContent = text;
    return element;
};
const say = (...parts) => {
    const p = document.createElement('p');
    p.append(...parts);
    return p;
};

// A row's words, without its figure: "`OP 1` (line 4) × n (`LOOP n`,
// line 2)".
function rowElement(row, colour) {
    const item = document.createElement('li');
    item.dataset.node = String(row.node.id);
    item.dataset.from = String(row.from);
    item.dataset.term = String(colour);
    item.dataset.power = String(row.power);
    item.append(code(row.words), ` (line ${row.line})`);
    for (const loop of row.loops)
        item.append(` × ${loop.count} (`, code(loop.words), `, line ${loop.line})`);
    const figure = document.createElement('span');
    figure.className = 'why-figure';
    figure.textContent = ' = …';
    item.append(figure);
    return item;
}

export function createWhyView(section, store) {
    const body = section.querySelector('.why-body');
    const hiddenNote = section.querySelector('.quiz-note');
    const marks = createMarks(body);
    pointedByTour(section, 'why', store);
    const termMarks = createTermMarks(body);
    let drawn = null;          // the model whose sum is drawn
    let rows = new Map();      // an operation's first position -> its row's element
    let notes = new Map();     // a power -> its note's element
    let filled = 0;            // the costs' batches filled in

    // the figures of `items` (all the costs', or their last batch)
    const fill = (costs, items) => {
        if (drawn === null || costs?.of !== drawn)
            return;
        for (const item of items) {
            const row = rows.get(item.from);
            if (item.kind !== 'op' || !row || row.dataset.adds !== undefined)
                continue;
            row.dataset.adds = item.adds;
            row.querySelector('.why-figure').textContent = ` = ${item.adds}`;
        }
        filled = costs.count;
    };
    const showNotes = (list) => {
        for (const note of list) {
            const element = notes.get(note.power);
            if (!element || !element.hidden)
                continue;
            element.textContent = note.text;
            element.hidden = false;
            element.dataset.kind = note.kind;
        }
    };
    const draw = (model) => {
        drawn = model;
        rows = new Map();
        notes = new Map();
        filled = 0;
        if (model.why.length === 0) {
            const why = model.source.kind !== 'editor' ? 'it is shown for the program in the editor, not for a file'
                : !model.tree ? model.noTree
                    : 'the tree is too large to be drawn whole';
            body.replaceChildren(say(`No sum by operation: ${why}.`));
            marks.refresh();
            return;
        }
        const parts = [say('The total ', code(polynomialText(model.terms)),
            ' is the sum of what each operation adds: its cost times the counts of the loops around it.')];
        let count = 0;
        for (const group of model.why) {
            const colour = model.colours.get(group.power);
            const heading = document.createElement('h3');
            heading.dataset.term = String(colour);
            heading.dataset.power = String(group.power);
            heading.dataset.termHover = '';
            heading.textContent = group.term === null ? `${powerName(group.power)}: not in the total` : `${powerName(group.power)}: ${group.term}`;
            const list = document.createElement('ul');
            list.className = 'why-rows';
            for (const row of group.rows) {
                count++;
                if (count > MAX_ROWS)
                    continue;
                const element = rowElement(row, colour);
                rows.set(row.from, element);
                list.append(element);
            }
            const note = say();
            note.className = 'note why-note';
            note.hidden = true;
            notes.set(group.power, note);
            parts.push(heading, list, note);
        }
        if (count > MAX_ROWS)
            parts.push(say(`and ${(count - MAX_ROWS).toLocaleString('en')} more operations, not drawn.`));
        body.replaceChildren(...parts);
        const state = store.state;
        fill(state.costs, state.costs?.byFrom.values() ?? []);
        showNotes(state.notes);
        marks.refresh();
        termMarks.refresh();
        marks.mark(linkedIdIn(state, drawn));
    };

    store.subscribe((state) => state.parsed ?? state.run, (model) => {
        if (model !== null)
            afterPaint(() => (store.state.parsed ?? store.state.run) === model && draw(model));
    });
    store.subscribe((state) => state.costs, (costs) => {
        if (costs !== null && costs.count !== filled)
            fill(costs, costs.batch);
    });
    store.subscribe((state) => state.notes, showNotes);
    store.subscribe(keptStale, (stale) => setStale(section, stale));
    store.subscribe(answersHidden, (hidden) => {
        body.hidden = hidden;
        hiddenNote.hidden = !hidden;
    });
    store.subscribe(linkedParts, (parts, state) => marks.mark(linkedIdIn(state, drawn)));
    store.subscribe((state) => state.term, (power) => termMarks.mark(power === null ? null : String(power)));
    // a row marks its operation, a heading its term's operations
    pointsAtStatements(body, store, () => drawn);
    for (const type of ['mouseover', 'focusin'])
        body.addEventListener(type, (event) => drawn && store.dispatch('termLit', { power: termAt(event) }));
    body.addEventListener('mouseleave', () => store.dispatch('termLit', { power: null }));
}
