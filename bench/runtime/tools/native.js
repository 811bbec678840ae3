// The native ceiling: JSON.parse on the same text.
'use strict';

module.exports = {
  jsonText: (w) => () => JSON.parse(w.text),
};
