// The tour and the layout for learning in each browser engine (Chromium,
// Firefox, WebKit), each test on a fresh page opened from the file system:
// the tour played from the keyboard alone to its end, each lesson's report
// the command's bytes once predicted and its pointer's target in the
// viewport; at 1280 by 800 the editor, the sum's first row and the
// stepper's controls on screen together for every example; at 375 px the
// view chosen under the program; the statement being run inside the
// editor's view at every step; axe on every lesson, light and dark.
//   LOOPCOST=... LOOPCOST_PAGE=... ENGINES=chromium,firefox,webkit node --test tour.page.test.mjs
import assert from 'node:assert/strict';
import { join, dirname } from 'node:path';
import { eachEngine, pagePath, pageUrl, seriousProblems } from './suite.mjs';
import { runAndWait } from './run.mjs';
import { example, examples, native } from './programs.mjs';
import { LESSONS } from '../run/lessons.js';

const shots = process.env.SCREENSHOTS ?? dirname(pagePath);

// The command's line for a program, as a learner would type it.
const answerOf = (text) => native(text).stdout.toString('utf8').split('\n')[0].replace(/^\S+ \S+ /, '').replace(/ \* /g, '*');

// The selectors whose boxes are not wholly inside the window.
const offScreen = (page, selectors) => page.evaluate((list) => list.filter((sel) => {
    const element = document.querySelector(sel);
    if (!element)
        return true;
    const b = element.getBoundingClientRect();
    return b.height === 0 || b.top < 0 || b.bottom > window.innerHeight || b.left < 0 || b.right > window.innerWidth;
}), selectors);

// Waits for a frame, a task and another frame in the page: what it does
// after painting is done.
const painted = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => requestAnimationFrame(resolve), 0))));

// Presses Tab until the element of that id has the focus.
async function tabTo(page, id, most = 80) {
    for (let i = 0; i < most; i++) {
        if (await page.evaluate(() => document.activeElement?.id ?? '') === id)
            return i;
        await page.press('Tab');
    }
    assert.fail(`#${id} not reached in ${most} Tabs`);
}

eachEngine((engine, frameTest, browserOf) => {
    {
        // (the tour's tests look at a window of 1280 x 800 unless they say)
        const pageTest = (name, body, options = {}) => frameTest(name, body, { height: 800, ...options });

        // Opens each lesson in turn from the keyboard, from "Start here" to
        // the last, calling `atLesson(lesson)` once its program has run.
        const playTour = async (page, atLesson) => {
            await page.evaluate(() => document.activeElement?.blur());
            await tabTo(page, 'tour-start');
            await runAndWait(page, () => page.press('Enter'));
            for (const [i, lesson] of LESSONS.entries()) {
                await page.waitFor((t) => document.getElementById('lesson-title').textContent.includes(t), lesson.title);
                assert.equal(await page.text('#lesson-text'), lesson.text);
                assert.equal(await page.evaluate(() => window.loopcost.program()), lesson.program);
                await atLesson(lesson);
                await tabTo(page, 'lesson-next');
                if (i + 1 < LESSONS.length)
                    await runAndWait(page, () => page.press('Enter'));
                else
                    await page.press('Enter');
            }
        };

        pageTest('the tour, from the keyboard alone: each lesson predicted, its report the command\'s, its target in view', async (page) => {
            assert.equal(await page.evaluate(() => document.getElementById('reference').open), true, 'the reference open on a first visit');
            assert.equal(await page.count('#tour [data-lesson][data-done="false"]'), LESSONS.length);
            await playTour(page, async (lesson) => {
                // hidden until predicted
                assert.equal(await page.evaluate(() => document.getElementById('report-hidden').hidden), false, `${lesson.id}: the report hidden`);
                assert.equal(await page.evaluate(() => document.activeElement.id), 'lesson-answer');
                await page.type(`${answerOf(lesson.program)}\n`);
                await page.waitForSelector('#lesson[data-verdict=right]');
                assert.equal(await page.text('#report'), native(lesson.program).stdout.toString('utf8'), lesson.id);
                assert.equal(await page.attribute(`#tour [data-lesson="${lesson.id}"]`, 'data-done'), 'true');
                const targets = await page.evaluate(() => [...document.querySelectorAll('[data-tour-target]')].map((e) => e.dataset.tourTarget));
                assert.deepEqual(targets, [lesson.target], lesson.id);
                // once the page has painted what the verdict showed
                await painted(page);
                const box = await page.evaluate(() => {
                    const b = document.querySelector('[data-tour-target]').getBoundingClientRect();
                    return { top: b.top, bottom: b.bottom, height: window.innerHeight };
                });
                assert.ok(box.top >= 0 && box.top < box.height && box.bottom > 0, `${lesson.id}: its target at ${JSON.stringify(box)}`);
            });
            assert.equal(await page.evaluate(() => document.getElementById('lesson').hidden), true, 'the tour finished');
            assert.equal(await page.count('[data-tour-target]'), 0);
            assert.equal(await page.count('#tour [data-lesson][data-done="true"]'), LESSONS.length);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'tour-start');
        });

        pageTest('a wrong prediction keeps the answers hidden; the answer shown, the exercise opens; a lesson link opens its lesson', async (page) => {
            const lesson = LESSONS[3];
            await runAndWait(page, () => page.click(`#tour [data-lesson="${lesson.id}"]`));
            await page.type('5n\n');
            await page.waitForSelector('#lesson[data-verdict=wrong]');
            assert.match(await page.text('#lesson-said'), /^Not yet\./);
            assert.equal(await page.evaluate(() => document.getElementById('why').querySelector('.why-body').hidden), true);
            assert.equal(await page.evaluate(() => document.getElementById('lesson-exercise').hidden), true);
            await page.click('#lesson-show');
            assert.match(await page.text('#lesson-said'), new RegExp(`The answer: Time complexity: ${native(lesson.program).stdout.toString().split('\n')[0].slice(17).replace(/[.*+^]/g, '\\$&')}\\.`));
            assert.equal(await page.evaluate(() => document.getElementById('report-hidden').hidden), true);
            assert.equal(await page.evaluate(() => document.getElementById('lesson-exercise').hidden), false, 'the exercise offered once the answer is shown');
            await runAndWait(page, () => page.click('#lesson-exercise'));
            assert.equal(await page.evaluate(() => document.getElementById('exercise').hidden), false);
            assert.match(await page.text('#exercise-question'), /Three deep/);
            // a lesson link opens its lesson, and its program
            const other = await browserOf().open(`${pageUrl}#lesson=${LESSONS[4].id}`, { width: 1280, height: 800 });
            try {
                await other.waitFor((t) => document.getElementById('lesson-title').textContent.includes(t), LESSONS[4].title);
                await other.waitFor((p) => window.loopcost.program() === p, LESSONS[4].program);
                assert.deepEqual(await other.problems(), []);
            } finally {
                await other.close();
            }
        });

        pageTest('at 1280 x 800 the editor, the sum\'s first row and the stepper\'s controls are on screen together for every example', async (page) => {
            for (const p of examples) {
                await runAndWait(page, () => page.select('#examples', p.name));
                await page.waitForSelector('#why .why-rows li');
                await page.evaluate(() => window.scrollTo(0, 0));
                assert.deepEqual(await offScreen(page, ['#program .cm-editor', '#why .why-rows li', '#exec .controls']), [], p.name);
            }
            await page.screenshot(join(shots, `loopcost-tour-${engine}-1280.png`));
        });

        pageTest('the statement being run stays inside the editor\'s view at every step of list-sum.loop', async (page) => {
            const text = example('list-sum.loop').text;
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), text));
            await page.click('#exec-first');
            const steps = Number(await page.attribute('#exec-step', 'max'));
            assert.ok(steps > 10, `${steps} steps`);
            for (let k = 1; k < steps; k++) {
                await page.click('#exec-next');
                await page.waitFor((at) => document.getElementById('exec-said').textContent.startsWith(`step ${at} of`), k);
                await page.waitFor(() => {
                    // (a loop is marked from its LOOP to its END: its first line)
                    const marked = document.querySelector('#program .lc-linked');
                    const view = document.querySelector('#program .cm-scroller').getBoundingClientRect();
                    const b = marked?.getBoundingClientRect();
                    return b !== undefined && b.top >= view.top - 1 && b.top + 14 <= view.bottom + 1;
                });
            }
        });

        pageTest('predict mode: the tree a few Tabs from the predict box, a wrong guess crossed and outlined solid, the path dotted', async (page) => {
            await runAndWait(page, () => page.evaluate((t) => window.loopcost.setProgram(t), example('nested.loop').text));
            await page.click('#walk-first');
            await page.setChecked('#walk-predict', true);
            await page.focus('#walk-predict');
            const tabs = await tabTo(page, 'walk-to-tree', 4);
            assert.ok(tabs <= 3, `${tabs} Tabs`);
            await page.press('Enter');
            assert.ok(await page.evaluate(() => document.activeElement.closest('#tree') !== null), 'the focus in the tree');
            await page.click('#tree [data-node="5"]');
            await page.waitForSelector('#tree [data-walk="wrong"]');
            assert.equal(await page.count('#tree [data-walk="wrong"] .tree-wrong-mark'), 1, 'a wrong guess crossed');
            const styles = await page.evaluate(() => {
                const style = (sel) => getComputedStyle(document.querySelector(sel));
                return { wrong: style('#tree [data-walk="wrong"] rect').strokeDasharray, width: parseFloat(style('#tree [data-walk="wrong"] rect').strokeWidth) };
            });
            assert.equal(styles.wrong, 'none');
            assert.ok(styles.width >= 3, `${styles.width}`);
            await page.setChecked('#walk-predict', false);
            await page.click('#walk-next');
            await page.click('#walk-next');
            const path = await page.evaluate(() => getComputedStyle(document.querySelector('#tree [data-walk="path"] rect')).strokeLinecap);
            assert.equal(path, 'round', 'the path dotted');
        }, { height: 900 });

        pageTest('at 375 px the view chosen, or the one a lesson points at, comes under the program', async (page) => {
            const under = (sel) => page.evaluate((s) => document.querySelector(s).getBoundingClientRect().top
                - document.getElementById('tabs').getBoundingClientRect().bottom, sel);
            for (const [tab, sel] of [['exec', '#exec'], ['why', '#why'], ['tree', '.tree-block'], ['walk', '#walk']]) {
                await page.click(`#tabs [data-tab="${tab}"]`);
                const gap = await under(sel);
                assert.ok(gap >= 0 && gap < 40, `${tab}: ${gap} px under the row`);
            }
            await runAndWait(page, () => page.click('#tour [data-lesson="counted"]'));
            assert.equal(await page.attribute('#tabs', 'data-under'), 'tree');
            assert.ok(await under('.tree-block') < 40);
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
            assert.ok(overflow <= 0, `wider than the window by ${overflow} px`);
            await page.screenshot(join(shots, `loopcost-tour-${engine}-375.png`));
        }, { width: 375, needs: 'narrow' });

        // axe on every lesson, before its prediction and after
        const everyLesson = (scheme) => async (page) => {
            const found = (await seriousProblems(page)).map((p) => `first open: ${p}`);
            await playTour(page, async (lesson) => {
                found.push(...(await seriousProblems(page)).map((p) => `${lesson.id}, asked: ${p}`));
                await page.type(`${answerOf(lesson.program)}\n`);
                await page.waitForSelector('#lesson[data-verdict=right]');
                found.push(...(await seriousProblems(page)).map((p) => `${lesson.id}, answered: ${p}`));
                if (lesson === LESSONS[1])
                    await page.screenshot(join(shots, `loopcost-tour-${engine}-lesson-${scheme}.png`));
            });
            assert.deepEqual(found, []);
        };
        pageTest('no serious accessibility problem in any lesson', everyLesson('light'));
        pageTest('no serious accessibility problem in any lesson, in the dark', everyLesson('dark'), { colorScheme: 'dark', needs: 'colorScheme' });
    }
});
