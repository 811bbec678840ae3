/* Comments, strings, char literals and nested braces in code. */
%include {
  // braces in comments } and strings "}" and chars '}'
  /* } */ const s = "\"}"; const c = '\'';
  function f() { return { a: { b: 1 } }; }
}
%name "P q"
%token_prefix "T"
a ::= B. { x = "}"; y = '{'; /* } */ // }
}
a ::= . {}
