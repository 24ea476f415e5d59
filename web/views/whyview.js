// The sum by operation: the run shown's total written as what each
// operation adds, one row an operation, under the printed term of its
// power of n, in that term's colour (why.js groups them). The rows are
// drawn with the model; their figures come with the costs beside the
// program (costview.js), and once a term's figures are all in, a note says
// where they do not add up to it. Cancelling and overflowing figures are
// handed to onNotes(model, warnings) for the editor. This view alone
// writes #why.
import { groupNote, overflowed, termColour } from '../run/why.js';
import { polynomialText, powerName } from '../run/report.js';
import { createMarks, createTermMarks } from './linked.js';
import { staleKeeper } from './dom.js';

// The most rows drawn; the rest are counted.
const MAX_ROWS = 200;

const code = (text) => {
    const element = document.createElement('code');
    element.textContent = text;
    return element;
};

// A row's words, without its figure: "`OP 1` (line 4) × n (`LOOP n`,
// line 2)".
function rowElement(row) {
    const item = document.createElement('li');
    item.dataset.node = String(row.node.id);
    item.dataset.from = String(row.from);
    item.dataset.term = String(termColour(row.power));
    item.append(code(row.words), ` (line ${row.line})`);
    for (const loop of row.loops)
        item.append(` × ${loop.count} (`, code(loop.words), `, line ${loop.line})`);
    const figure = document.createElement('span');
    figure.className = 'why-figure';
    figure.textContent = ' = …';
    item.append(figure);
    return item;
}


export function createWhyView(section, { onNotes }) {
    const body = section.querySelector('.why-body');
    const marks = createMarks(body);
    const termMarks = createTermMarks(body);
    const keepsLast = staleKeeper(section);
    let shown = null;     // the model whose sum is shown
    let figures = new Map();  // an operation's first position -> what it adds, printed
    // an operation's first position -> {of: its group as shown (see
    // show), element: its row's, null where it is not drawn}
    let rows = new Map();

    const say = (...parts) => {
        const p = document.createElement('p');
        p.append(...parts);
        return p;
    };
    // the note of a group whose figures are all in
    const noteOf = ({ group, note: element }) => {
        const note = groupNote(group, group.rows.map((row) => figures.get(row.from)));
        if (!note)
            return [];
        element.textContent = note.text;
        element.hidden = false;
        element.dataset.kind = note.kind;
        if (note.kind === 'rounding')
            return [];
        // the operations whose own figures overflowed, else all
        const own = note.kind === 'overflow' ? group.rows.filter((row) => overflowed(figures.get(row.from))) : [];
        return (own.length > 0 ? own : group.rows).map((row) => ({
            from: row.span[0], to: row.span[1], text: `Line ${row.line}: ${row.words} adds ${figures.get(row.from)}. ${note.text}`,
        }));
    };

    return {
        // the sum of a model's program, its figures to come; a program
        // that did not parse leaves the last sum, stale
        show(model) {
            if (keepsLast(model))
                return;
            shown = model;
            figures = new Map();
            rows = new Map();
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
            let drawn = 0;
            for (const group of model.why) {
                const heading = document.createElement('h3');
                heading.dataset.term = String(termColour(group.power));
                heading.dataset.termHover = '';
                heading.textContent = group.term === null ? `${powerName(group.power)}: not in the total` : `${powerName(group.power)}: ${group.term}`;
                const list = document.createElement('ul');
                list.className = 'why-rows';
                // the group as shown: its figures still to come, its note
                const entry = { group, missing: group.rows.length, note: say() };
                for (const row of group.rows) {
                    const element = drawn < MAX_ROWS ? rowElement(row) : null;
                    rows.set(row.from, { of: entry, element });
                    if (element) {
                        list.append(element);
                        drawn++;
                    }
                }
                entry.note.className = 'note why-note';
                entry.note.hidden = true;
                parts.push(heading, list, entry.note);
            }
            const left = rows.size - drawn;
            if (left > 0)
                parts.push(say(`and ${left.toLocaleString('en')} more operations, not drawn.`));
            body.replaceChildren(...parts);
            marks.refresh();
            termMarks.refresh();
        },
        // a batch of statements' costs of the model shown (costview.js)
        addCosts(items, model) {
            if (model !== shown)
                return;
            const warnings = [];
            for (const item of items) {
                const shownRow = rows.get(item.from);
                if (item.kind !== 'op' || !shownRow || figures.has(item.from))
                    continue;
                figures.set(item.from, item.adds);
                if (shownRow.element) {
                    shownRow.element.dataset.adds = item.adds;
                    shownRow.element.querySelector('.why-figure').textContent = ` = ${item.adds}`;
                }
                if (--shownRow.of.missing === 0)
                    warnings.push(...noteOf(shownRow.of));
            }
            if (warnings.length > 0)
                onNotes(shown, warnings);
        },
        // marked from another view (a node's id in `model`)
        mark(id, model) {
            marks.mark(model === shown ? id : null);
        },
        // a term marked (its colour's number), or null
        markTerm(term) {
            termMarks.mark(term);
        },
    };
}
