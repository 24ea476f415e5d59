// The report: exactly the command's bytes as text, its complexity line (the
// answer) in an element of its own that wraps, so that it shows whole at
// any width, while the listings keep their lines and scroll. Where the
// model lines the listings up with the tree, each entry is an element of
// its own naming its node; a listing is one stop for Tab, the arrow keys
// move along it. This view alone writes #report, #report-note and
// #download.
import { createMarks, moveAlongListings, pointsAtStatements } from './linked.js';
import { answersHidden, linkedIdIn, linkedParts } from '../store/derive.js';
import { sizeText } from '../run/sizes.js';
import { afterPaint } from './dom.js';
import { labelMeaning } from '../run/explain.js';
import { pointedByTour } from './dom.js';

// A large report's listings go in blocks, which the browser lays out and
// paints only when they are scrolled near: the first of this many lines,
// each next twice its last up to the most, so that a long report is a few
// dozen blocks for the browser to watch, not hundreds.
const REPORT_FIRST_BLOCK_LINES = 64;
const REPORT_BLOCK_MOST_LINES = 1024;

function span(className, text) {
    const element = document.createElement('span');
    element.className = className;
    element.textContent = text;
    return element;
}

function reportBlocks(text) {
    const blocks = [];
    let at = 0;
    let size = REPORT_FIRST_BLOCK_LINES;
    while (at < text.length) {
        let end = at;
        let lines = 0;
        while (lines < size && end < text.length) {
            const next = text.indexOf('\n', end);
            end = next < 0 ? text.length : next + 1;
            lines++;
        }
        const block = span('report-block', text.slice(at, end));
        block.style.setProperty('--lines', String(lines));
        blocks.push(block);
        at = end;
        size = Math.min(size * 2, REPORT_BLOCK_MOST_LINES);
    }
    return blocks;
}

// The listings' pieces as text and entries: each listing's first entry is
// its stop for Tab.
function linkedListings(pieces) {
    const out = [];
    const firsts = new Set();
    for (const piece of pieces) {
        if (!piece.listing) {
            out.push(piece.text);
            continue;
        }
        const entry = document.createElement('span');
        entry.textContent = piece.text;
        entry.dataset.entry = '';
        entry.dataset.listing = piece.listing;
        entry.dataset.node = String(piece.node.id);
        entry.tabIndex = firsts.has(piece.listing) ? -1 : 0;
        firsts.add(piece.listing);
        // each kind of label explained where it first comes in a listing
        const meaning = labelMeaning(piece.node);
        if (!firsts.has(`${piece.listing} ${meaning}`)) {
            entry.title = meaning;
            firsts.add(`${piece.listing} ${meaning}`);
        }
        out.push(entry);
    }
    return out;
}

export function createReportView({ report, note, download, hiddenNote }, store) {
    const marks = createMarks(report);
    pointedByTour(report, 'report', store);
    let shown = null;  // the model shown
    let downloadUrl = null;
    let downloadOf = null;  // the model whose report the download holds
    moveAlongListings(report);

    const show = (model) => {
        // a program that did not parse keeps the height of the last
        // report, so that the views below, which keep theirs, stay put
        if (!model.parsed && shown?.parsed && shown.status === 0)
            report.style.minHeight = `${report.getBoundingClientRect().height}px`;
        else if (model.parsed)
            report.style.minHeight = '';
        shown = model;
        const text = model.report;
        const lineEnd = text.indexOf('\n');
        if (model.status !== 0 || lineEnd < 0) {
            report.textContent = text;
        } else {
            const complexity = span('complexity', text.slice(0, lineEnd + 1));
            if (model.sections) {
                const [head, ...rest] = model.sections;
                report.replaceChildren(complexity, head.text.slice(lineEnd + 1), ...linkedListings(rest));
            } else {
                report.replaceChildren(complexity, ...reportBlocks(text.slice(lineEnd + 1)));
            }
        }
        report.dataset.status = String(model.status);
        // an empty program's diagnostic is no error to show as one
        if (model.empty)
            report.dataset.empty = '';
        else
            delete report.dataset.empty;
        note.textContent = model.truncated
            ? `Shown: the first 1 MiB of a ${sizeText(model.reportBytes)} report. The whole report is in the download.`
            : '';
        marks.refresh();
        // the whole report as a download, once the report is painted (a
        // large report's bytes take a while to copy into a blob)
        download.hidden = true;
        afterPaint(() => {
            if (shown !== model)
                return;
            if (downloadUrl)
                URL.revokeObjectURL(downloadUrl);
            downloadUrl = URL.createObjectURL(new Blob([model.download], { type: 'text/plain' }));
            download.href = downloadUrl;
            downloadOf = model;
            download.hidden = answersHidden(store.state);
        });
    };

    store.subscribe((state) => state.run, (model) => model && show(model));
    // the run's life: 'running', 'shown', 'done', 'cancelled'; a failed
    // run empties the report
    store.subscribe((state) => state.runState, (runState) => {
        report.dataset.state = runState;
        if (runState === 'running' || runState === 'failed')
            report.removeAttribute('data-status');
        if (runState === 'failed') {
            report.replaceChildren();
            shown = null;
            download.hidden = true;
        }
    });
    store.subscribe(answersHidden, (hidden) => {
        for (const element of [report, note])
            element.hidden = hidden;
        download.hidden = hidden || downloadOf !== shown;
        hiddenNote.hidden = !hidden;
    });
    store.subscribe(linkedParts, (parts, state) => marks.mark(linkedIdIn(state, shown)));
    // the entry under the mouse or at the focus marks its statement in
    // every view
    pointsAtStatements(report, store, () => shown);
}
