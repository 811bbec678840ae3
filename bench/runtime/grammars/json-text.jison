/* JSON for Jison, end to end: the same grammar as json.jison with a lexer
   written in Jison's own lexical grammar. */
%lex
%%
[ \t\n\r]+                                          /* skip white space */
\"(?:[^"\\]|\\.)*\"                                 yytext = yytext.indexOf('\\') < 0 ? yytext.slice(1, -1) : JSON.parse(yytext); return 'STRING';
"-"?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?  yytext = Number(yytext); return 'NUMBER';
"{"                                                 return 'LBRACE';
"}"                                                 return 'RBRACE';
"["                                                 return 'LBRACKET';
"]"                                                 return 'RBRACKET';
":"                                                 return 'COLON';
","                                                 return 'COMMA';
"true"                                              return 'TRUE';
"false"                                             return 'FALSE';
"null"                                              return 'NULL';
<<EOF>>                                             return 'EOF';
/lex
%start text
%%
text
    : value EOF { return $1; }
    ;
value
    : STRING
    | NUMBER
    | TRUE { $$ = true; }
    | FALSE { $$ = false; }
    | NULL { $$ = null; }
    | object
    | array
    ;
object
    : LBRACE RBRACE { $$ = {}; }
    | LBRACE members RBRACE { $$ = $2; }
    ;
members
    : STRING COLON value { $$ = {}; $$[$1] = $3; }
    | members COMMA STRING COLON value { $$ = $1; $1[$3] = $5; }
    ;
array
    : LBRACKET RBRACKET { $$ = []; }
    | LBRACKET elements RBRACKET { $$ = $2; }
    ;
elements
    : value { $$ = [$1]; }
    | elements COMMA value { $$ = $1; $1.push($3); }
    ;
