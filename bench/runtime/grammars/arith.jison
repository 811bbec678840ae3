/* Arithmetic with + - * / and parentheses under a precedence grammar, for
   Jison. Tokens come pre-tokenized from arrays; NUM carries its value. The
   actions are the benchmark's exact modular arithmetic (see data.js). */
%token NUM PLUS MINUS TIMES DIVIDE LPAREN RPAREN
%left PLUS MINUS
%left TIMES DIVIDE
%start program
%%
program
    : e { return $1; }
    ;
e
    : e PLUS e { $$ = ($1 + $3) % 1000003; }
    | e MINUS e { $$ = ($1 - $3 + 1000003) % 1000003; }
    | e TIMES e { $$ = ($1 * $3) % 1000003; }
    | e DIVIDE e { $$ = $3 === 0 ? 0 : ($1 / $3) | 0; }
    | LPAREN e RPAREN { $$ = $2; }
    | NUM
    ;
