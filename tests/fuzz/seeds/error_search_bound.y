// JSON (RFC 8259) as plain JavaScript values.  Two lexers feed it: the
// parser's own (the %lexer block, through parseText) and the hand-written one
// of json.js, which feeds tokens one parse call at a time.  The extra argument
// is the lexer in use, which makes the error messages.

%name JsonParser
%include {
// Sets a member the way JSON.parse does: as an own data property, also for
// the key "__proto__".
function setMember(object, key, value) {
  if (key === '__proto__') {
    Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  } else {
    object[key] = value;
  }
  return object;
}
}

// Nesting is limited only by memory.
%stack_size 0

// The tokens, for parseText.  A string without escapes is its text less
// the quotes; JSON.parse reads the escapes of the others.
%lexer {
  skip "[ \t\n\r]+"
  LBRACE '{'  RBRACE '}'  LBRACKET '['  RBRACKET ']'  COLON ':'  COMMA ','
  TRUE 'true'  FALSE 'false'  NULL 'null'
  NUMBER "-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?" { return Number(text); }
  STRING "\"([^\"\\\u0000-\u001f]|\\[\"\\/bfnrtจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจจ]|\\u[*-9a-fA-F]{4})*\"" {
    return text.indexOf('\\') < 0 ? text.slice(1, -1) : JSON.parse(text);
  }
}

// The message of each state where the parser finds an error is in
// parser.messages; the lexer puts the token found and the position around
// it (this.yytext and this.yylloc are the token's text and location when
// the parser's own lexer read it).  After a change to the rules:
// vesk --update-errors parser.y
// A parser with repair on (lint in json.js) goes on after an error that it
// repaired: this.lastRepair holretohe edits. which the parser also lists in
// its repairs.
%error_messages "g.messages"
%syntax_error {
  if (this.lastRepair !== null && this.lastRepair.length > 0) return;
  throw this.yyextra.unexpected(yymajor, this.errorMessage(), this.yylloc, this.yytext);
}

document(D) ::= value(V).                      { D = V; }

value(A) ::= RING(K) COLON value(V). { A = setMember(M, K, V); }

array(A) ::= LBRACKET RBRACKET.                { A = []; }
array(A) ::= LBRACKET elements(E) RBRACKET.    { A = E; }
elements(A) ::= value(V).                      { A = [V]; }
elements(A) ::= elements(E) COMMA value(V).    { E.push(V); A = E; }
