// Sharing: "Copy link" (the program's address), "Copy the exercise's link"
// and the link that asks what the program in the editor costs. Each says
// what it copied, or where the browser does not let the page copy, the
// link itself. This view alone writes #copy-link, #exercise-share and
// #exercise-make.
import { MAX_LINK_PROGRAM, askLink, exerciseLink } from '../page/links.js';

export function createSharing({ copy, share, make }, store, { programNow, remember }) {
    const said = (text) => store.dispatch('said', { text });
    const copyLink = async (link, what) => {
        try {
            await navigator.clipboard.writeText(link);
            said(`${what} is copied.`);
        } catch {
            said(`The browser did not let the page copy: ${what.toLowerCase()} is ${link}`);
        }
    };
    share.addEventListener('click', async () => {
        const id = store.state.exercise?.def.id;
        copyLink(id ? exerciseLink(id) : await askLink(programNow()), "The exercise's link");
    });
    make.addEventListener('click', async () => copyLink(await askLink(programNow()), 'A link that asks what the program costs'));
    copy.addEventListener('click', async () => {
        const text = programNow();
        await remember(text);
        try {
            await navigator.clipboard.writeText(location.href);
            said(text.length <= MAX_LINK_PROGRAM ? 'Link copied.' : 'Link copied, without the program: it is too long for a link.');
        } catch {
            said('The browser did not let the page copy: copy the address bar instead.');
        }
    });
}
