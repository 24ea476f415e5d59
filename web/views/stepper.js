// A player's controls: first, back, play, next, last, a slider of the
// steps, a speed, and ← and → while the player has the focus. It holds the
// step shown, k from 0 to `max`, and hands each new one to onStep(k).
// Playing stops at the last step.
export function createStepper({ section, first, back, play, next, last, step, speed }, onStep) {
    let k = 0;
    let max = 0;
    let timer = 0;

    const stop = () => {
        clearInterval(timer);
        timer = 0;
        play.textContent = 'Play';
        play.setAttribute('aria-pressed', 'false');
    };
    const go = (to) => {
        k = Math.max(0, Math.min(max, to));
        step.value = String(k);
        onStep(k);
        if (k === max)
            stop();
    };
    const toggle = () => {
        if (timer) {
            stop();
            return;
        }
        if (k === max)
            go(0);
        play.textContent = 'Pause';
        play.setAttribute('aria-pressed', 'true');
        timer = setInterval(() => go(k + 1), Number(speed.value));
    };

    first.addEventListener('click', () => go(0));
    back.addEventListener('click', () => go(k - 1));
    next.addEventListener('click', () => go(k + 1));
    last.addEventListener('click', () => go(max));
    play.addEventListener('click', toggle);
    speed.addEventListener('change', () => {
        if (timer) {
            stop();
            toggle();
        }
    });
    step.addEventListener('input', () => go(Number(step.value)));
    section.addEventListener('keydown', (event) => {
        // the slider, the menus and a number's field have arrow keys of
        // their own
        if (event.target === step || event.target.tagName === 'SELECT' || event.target.type === 'number')
            return;
        if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
            event.preventDefault();
            go(k + (event.key === 'ArrowRight' ? 1 : -1));
        }
    });

    return {
        get k() {
            return k;
        },
        get max() {
            return max;
        },
        // steps from 0 to `steps`, shown from the first
        reset(steps) {
            stop();
            max = steps;
            step.max = String(steps);
            go(0);
        },
        go,
        stop,
    };
}
