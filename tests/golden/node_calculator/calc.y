// Every declaration that puts text or names into the parser file.
%name Calc
%token_prefix TK_
%include {
  const log = [];
}
%code {
Calc.log = log;
}
%token_type { number }
%type expr { number }
%type list { Array }
%token_destructor { log.push("token " + $$); }
%default_destructor {
  log.push("value");
}
%destructor list { log.push("list " + $$.length); }
%syntax_error { log.push("syntax error"); }
%parse_failure { log.push("failed"); }
%parse_accept { log.push("accepted"); }
%stack_overflow { log.push("overflow"); }
%stack_size 50
%fallback NUM DIGITS.
%wildcard ANY.
%left PLUS.
%left TIMES.
prog(P) ::= list(L). { P = L; }
list(A) ::= list(B) COMMA expr(E). { A = B; A.push(E); }
list(A) ::= expr(E). { A = [E]; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= expr(B) TIMES expr(C). {
  A = B * C;
}
expr(A) ::= LP expr(B) RP. { A = B; }
expr(A) ::= NUM(N). { A = N; }
expr(A) ::= QUOTE ANY(X). { A = @X; }
expr ::= error.
