// The editor's tooltips in the page's colours (the base theme's light
// colours would win in the dark).
import { EditorView } from '@codemirror/view';

export const tooltipColours = EditorView.theme({
    '.cm-tooltip': {
        backgroundColor: 'var(--bg)', color: 'var(--fg)', border: '1px solid var(--line)', borderRadius: '4px',
        maxWidth: '34rem', boxShadow: '0 2px 8px rgb(0 0 0 / 0.25)',
    },
});
