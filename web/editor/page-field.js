// What the page's store tells the editor, in one field of its state that
// its effect `setPage` replaces whole: {statements, colours, linked, term,
// costs, ran, hidden, stepFrom}. `statements`: the statements of the run shown,
// where it is of the text as it stands, [{id, from, to, kind, loop, power,
// colour}] in the text's order, [] else; `linked`: {id} for the statement
// marked, {cursor: true} for the one at the cursor, null for none;
// `term`: the power of n whose operations are marked; `costs`: the
// statements' costs ({of, batch, count}, see costs.js), `ran`: what the
// run at a small n has done, Map from a statement's first position to
// {runs} or {iteration, of}, or null; `hidden`: the figures are hidden
// while an exercise asks for them; `colours`: each power of n's colour's
// number; `stepFrom`: where the words of the statement that a player's
// step names start, kept in view, or null. An edit empties `statements`, whose
// positions are of the text before.
import { StateEffect, StateField } from '@codemirror/state';
import { statementAtPosition } from './statements.js';

const EMPTY_PAGE = Object.freeze({ statements: [], colours: new Map(), linked: null, term: null, costs: null, ran: null, hidden: false, stepFrom: null });

export const setPage = StateEffect.define();

export const pageField = StateField.define({
    create: () => EMPTY_PAGE,
    update(value, transaction) {
        for (const effect of transaction.effects) {
            if (effect.is(setPage))
                value = effect.value;
        }
        return transaction.docChanged && value.statements.length > 0 ? { ...value, statements: [] } : value;
    },
});

// The statement of the run shown at a position, and at the cursor.
export const statementAt = (state, position) => statementAtPosition(state.field(pageField).statements, position);
export const cursorStatement = (state) => statementAt(state, state.selection.main.to);
