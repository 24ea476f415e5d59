// What the cost gutter is told while a run's costs are still to come: it
// keeps what it shows.
export const COSTS_COMING = 'coming';

// The statements that the editor is told of, [{id, from, to, kind, loop,
// power, colour}] in the text's order (a statement's words start before
// those of the statements inside it): the one at a position, and the
// loop whose LOOP and END pair up at it.

// The innermost statement whose words hold the position (their end
// included, so that a cursor just after a statement's last word is at
// it), or null.
export function statementAtPosition(statements, position) {
    let best = null;
    for (const statement of statements) {
        if (statement.from > position)
            break;
        if (position <= statement.to && (best === null || statement.to - statement.from < best.to - best.from))
            best = statement;
    }
    return best;
}

// The loop whose LOOP and END are paired for a statement: the loop itself,
// else the innermost loop around it; null for none.
export function pairedLoop(statements, statement) {
    if (statement === null)
        return null;
    const id = statement.kind === 'loop' ? statement.id : statement.loop;
    return id === null ? null : statements.find((s) => s.id === id) ?? null;
}
