// How the page's tests and its benchmark wait for the page.
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for the run that an action starts to end: the report leaves the
// running state (set at once by the action) for `state`.
export async function runAndWait(page, action, state = 'done') {
    await page.evaluate(() => document.getElementById('report').removeAttribute('data-state'));
    await action();
    await page.waitForSelector(`#report[data-state=${state}]`);
}
