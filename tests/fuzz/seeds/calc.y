// Expressions with precedence, labels, types, destructors and every hook.
%name Calc
%token_prefix TK_
%token_type { number }
%default_type { number }
%extra_argument { out }
%include { const log = []; }
%code { module.exports.log = log; }
%left PLUS MINUS.
%left TIMES DIVIDE.
%right POW.
%nonassoc UMINUS.
%type list { Array }
%destructor list { log.push($$); }
%token_destructor { log.push('tok'); }
%default_destructor { log.push('nt'); }
%syntax_error { log.push('syntax'); }
%parse_accept { log.push('accept'); }
%parse_failure { log.push('failure'); }
%stack_overflow { log.push('overflow'); }
%stack_size 50
%start_symbol program
program ::= list(L). { this.yyextra.value = L; }
list(A) ::= list(B) SEMI expr(E). { A = B; A.push(E); }
list(A) ::= expr(E). { A = [E]; }
list ::= error.
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= expr(B) MINUS expr(C). { A = B - C; }
expr(A) ::= expr(B) TIMES expr(C). { A = B * C; }
expr(A) ::= expr(B) DIVIDE expr(C). { A = B / C; }
expr(A) ::= expr(B) POW expr(C). { A = Math.pow(B, C); }
expr(A) ::= MINUS expr(B). [UMINUS] { A = -B; }
expr(A) ::= LPAREN expr(B) RPAREN. { A = B; }
expr(A) ::= NUM(B). { A = B; }
expr(A) ::= expr(B) QUESTION(Q) expr(C). { A = @Q ? B : C; /*A-overwrites-B*/ }
