// The sum by operation: the run shown's total written as what each
// operation adds, one row an operation, under the printed term of its
// power of n, in that term's colour (why.js groups them). The rows are
// drawn with the model; their figures come with the costs beside the
// program (costview.js), and once a term's figures are all in, a note says
// where they do not add up to it. Cancelling and overflowing figures are
// handed to onNotes(model, warnings) for the editor. This view alone
// writes #why.
import { groupNote, overflowed, termColour, whyGroups } from './why.js';
import { createMarks, createTermMarks } from './linked.js';
import { setStale } from './dom.js';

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

const termName = (group) => (group.power === 0 ? 'constant' : `n^${group.power}`);

export function createWhyView(section, { onNotes }) {
    const body = section.querySelector('.why-body');
    const marks = createMarks(body);
    const termMarks = createTermMarks(body);
    let shown = null;     // the model whose sum is shown
    let groups = [];      // its groups, each with its rows' elements
    let figures = new Map();  // an operation's first position -> what it adds, printed
    let rows = new Map();     // an operation's first position -> its row
    let parsed = false;

    const say = (...parts) => {
        const p = document.createElement('p');
        p.append(...parts);
        return p;
    };
    // the notes of the groups whose figures are all in
    const notesOf = () => {
        const warnings = [];
        for (const group of groups) {
            if (group.noted || group.missing > 0)
                continue;
            group.noted = true;
            const note = groupNote(group, group.rows.map((row) => figures.get(row.from)));
            if (!note)
                continue;
            group.noteElement.textContent = note.text;
            group.noteElement.hidden = false;
            group.noteElement.dataset.kind = note.kind;
            if (note.kind !== 'rounding') {
                // the operations whose own figures overflowed, else all
                const own = note.kind === 'overflow' ? group.rows.filter((row) => overflowed(figures.get(row.from))) : [];
                for (const row of own.length > 0 ? own : group.rows)
                    warnings.push({ from: row.span[0], to: row.span[1], text: `Line ${row.line}: ${row.words} adds ${figures.get(row.from)}. ${note.text}` });
            }
        }
        if (warnings.length > 0)
            onNotes(shown, warnings);
    };

    return {
        // the sum of a model's program, its figures to come; a program
        // that did not parse leaves the last sum, stale
        show(model) {
            if (!model.parsed && parsed) {
                setStale(section, true);
                return;
            }
            parsed = model.parsed;
            setStale(section, false);
            shown = model;
            figures = new Map();
            groups = whyGroups(model);
            rows = new Map(groups.flatMap((group) => group.rows.map((row) => [row.from, row])));
            if (groups.length === 0) {
                const why = model.source.kind !== 'editor' ? 'it is shown for the program in the editor, not for a file'
                    : !model.tree ? model.noTree
                        : 'the tree is too large to be drawn whole';
                body.replaceChildren(say(`No sum by operation: ${why}.`));
                marks.refresh();
                return;
            }
            const parts = [say('The total ', code(model.terms.map((t) => t.text).join(' + ')),
                ' is the sum of what each operation adds: its cost times the counts of the loops around it.')];
            let drawn = 0;
            let left = 0;
            for (const group of groups) {
                const heading = document.createElement('h3');
                heading.dataset.term = String(termColour(group.power));
                heading.dataset.termHover = '';
                heading.textContent = group.term === null ? `${termName(group)}: not in the total` : `${termName(group)}: ${group.term}`;
                const list = document.createElement('ul');
                list.className = 'why-rows';
                group.missing = group.rows.length;
                for (const row of group.rows) {
                    row.group = group;
                    if (drawn >= MAX_ROWS) {
                        left++;
                        continue;
                    }
                    row.element = rowElement(row);
                    list.append(row.element);
                    drawn++;
                }
                group.noteElement = say();
                group.noteElement.className = 'note why-note';
                group.noteElement.hidden = true;
                parts.push(heading, list, group.noteElement);
            }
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
            for (const item of items) {
                const row = rows.get(item.from);
                if (item.kind !== 'op' || !row || figures.has(item.from))
                    continue;
                figures.set(item.from, item.adds);
                row.group.missing--;
                if (row.element) {
                    row.element.dataset.adds = item.adds;
                    row.element.querySelector('.why-figure').textContent = ` = ${item.adds}`;
                }
            }
            notesOf();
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
