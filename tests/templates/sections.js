// Shows where each generated part goes; not a working parser.
// section 1: include
%%
// section 2: token codes
%%
// section 3: constants
%%
// section 4: packed tables
%%
// section 5: fallback
%%
// section 6: symbol names
%%
// section 7: rule names
%%
// section 8: destructor cases
%%
// section 9: stack overflow
%%
// section 10: rule info
%%
// section 11: reduce cases
%%
// section 12: parse failure
%%
// section 13: syntax error
%%
// section 14: parse accept
%%
// section 15: code
%%
// the rest, after section 15: copied after the %code
