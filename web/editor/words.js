// Each word's colour, by its class (a keyword, n, a number, a word read as
// a number that is not written as one): only the lines in view are
// decorated. The colours only classify words; nothing here parses a
// program.
import { MatchDecorator, ViewPlugin, Decoration } from '@codemirror/view';
import { WHITE_SPACE } from '../run/outcome.js';
import { wordClass } from '../run/source.js';

const wordMarks = new Map(['keyword', 'n', 'number', 'not-number'].map((name) => [
    name, Decoration.mark({ class: `lc-${name}` }),
]));
const words = new MatchDecorator({
    regexp: new RegExp(`[^${WHITE_SPACE}]+`, 'g'),
    decoration: (match) => wordMarks.get(wordClass(match[0])),
});

export const wordColours = ViewPlugin.fromClass(class {
    constructor(view) {
        this.decorations = words.createDeco(view);
    }

    update(update) {
        this.decorations = words.updateDeco(update, this.decorations);
    }
}, { decorations: (plugin) => plugin.decorations });
