// The tour's part of the page's state and its actions: the lesson open,
// how far the learner is in it, and the lessons done.
export const tourState = Object.freeze({ tour: null });

export const tourActions = {};
