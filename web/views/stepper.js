// A player's controls: first, back, play, next, last, a slider of the
// steps, a speed, and ← and → while the player has the focus. The step
// shown is the store's (`stepOf(state)`, from 0 to `maxOf(state)`); the
// controls ask for another by `go(k)`. Playing steps on at the speed
// chosen and stops at the last step, and when the steps are no longer
// those it was playing (another program, listing or n).
export function createStepper({ section, first, back, play, next, last, step, speed }, store, { stepOf, maxOf, go }) {
    let timer = 0;
    let playing = null;   // what maxOf gave when playing started

    const k = () => stepOf(store.state);
    const max = () => maxOf(store.state);
    const to = (wanted) => go(Math.max(0, Math.min(max(), wanted)));
    const stop = () => {
        clearInterval(timer);
        timer = 0;
        playing = null;
        play.textContent = 'Play';
        play.setAttribute('aria-pressed', 'false');
    };
    const tick = () => {
        if (k() >= max())
            stop();
        else
            to(k() + 1);
    };
    const toggle = () => {
        if (timer) {
            stop();
            return;
        }
        if (k() >= max())
            to(0);
        playing = max();
        play.textContent = 'Pause';
        play.setAttribute('aria-pressed', 'true');
        timer = setInterval(tick, Number(speed.value));
    };

    first.addEventListener('click', () => to(0));
    back.addEventListener('click', () => to(k() - 1));
    next.addEventListener('click', () => to(k() + 1));
    last.addEventListener('click', () => to(max()));
    play.addEventListener('click', toggle);
    speed.addEventListener('change', () => {
        if (timer) {
            stop();
            toggle();
        }
    });
    step.addEventListener('input', () => to(Number(step.value)));
    section.addEventListener('keydown', (event) => {
        // the slider, the menus and a number's field have arrow keys of
        // their own
        if (event.target === step || event.target.tagName === 'SELECT' || event.target.tagName === 'INPUT')
            return;
        if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
            event.preventDefault();
            to(k() + (event.key === 'ArrowRight' ? 1 : -1));
        }
    });
    store.subscribe((state) => [stepOf(state), maxOf(state)], ([now, most]) => {
        step.max = String(most);
        step.value = String(now);
        if (timer && (most !== playing || now >= most))
            stop();
    });
    return { stop };
}
