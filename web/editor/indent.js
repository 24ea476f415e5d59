// Indentation as a learner types, from the words' classes alone: a line
// goes one unit in from the nearest line above with words for each BEGIN
// or LOOP there that no END on that line closes (an END that starts it was
// already taken back by its own line), and a line that starts with END one
// unit out, back to its LOOP's column.
import { EditorState, countColumn } from '@codemirror/state';
import { indentOnInput, indentService, indentUnit } from '@codemirror/language';
import { WHITE_SPACE } from '../run/outcome.js';

const INDENT = '  ';
const WORD_SPLIT = new RegExp(`[${WHITE_SPACE}]+`);

function lineAbove(context, pos) {
    const here = context.lineAt(pos, 1);
    for (let line = context.lineAt(pos, -1); ;) {
        if (line.from !== here.from && /\S/.test(line.text))
            return line;
        if (line.from === 0)
            return null;
        line = context.lineAt(line.from - 1, -1);
    }
}

function indentationAt(context, pos) {
    const above = lineAbove(context, pos);
    if (above === null)
        return 0;
    const words = above.text.trim().split(WORD_SPLIT);
    let opened = words[0] === 'END' ? 1 : 0;
    for (const word of words)
        opened += word === 'BEGIN' || word === 'LOOP' ? 1 : word === 'END' ? -1 : 0;
    const closing = /^\s*END(?![^\s])/.test(context.textAfterPos(pos)) ? 1 : 0;
    const column = countColumn(/^\s*/.exec(above.text)[0], context.state.tabSize);
    return Math.max(0, column + context.unit * (opened - closing));
}

export const indentation = [
    indentUnit.of(INDENT),
    indentService.of(indentationAt),
    // END typed at a line's start goes back to its LOOP's column
    EditorState.languageData.of(() => [{ indentOnInput: /^\s*END$/ }]),
    indentOnInput(),
];
