// Shows where each generated part goes; not a working parser.
// section 1: include
// section 2: token codes
this.PLUS                           =  1;
this.ID                             =  2;
// section 3: constants
this.YYNOCODE = 8;
this.YYSTACKDEPTH = 100;
this.YYFALLBACK = false;
this.YYNSTATE            = 3;
this.YYNRULE             = 4;
this.YY_MAX_SHIFT        = 2;
this.YY_MIN_SHIFTREDUCE  = 6;
this.YY_MAX_SHIFTREDUCE  = 9;
this.YY_MIN_REDUCE       = 10;
this.YY_MAX_REDUCE       = 13;
this.YY_ERROR_ACTION     = 14;
this.YY_ACCEPT_ACTION    = 15;
this.YY_NO_ACTION        = 16;
// section 4: packed tables
this.yy_action = [
 /*     0 */    15,    2,    2,   10,    1,    7,    9,
];
this.yy_lookahead = [
 /*     0 */     4,    5,    6,    0,    1,    6,    2,
];
this.YY_SHIFT_USE_DFLT = 7;
this.YY_SHIFT_COUNT    = 2;
this.YY_SHIFT_MIN      = 0;
this.YY_SHIFT_MAX      = 4;
this.yy_shift_ofst = [
 /*     0 */     4,    4,    3,
];
this.YY_REDUCE_USE_DFLT = -5;
this.YY_REDUCE_COUNT = 1;
this.YY_REDUCE_MIN   = -4;
this.YY_REDUCE_MAX   = 0;
this.yy_reduce_ofst = [
 /*     0 */    -4,   -1,
];
this.yy_default = [
 /*     0 */    14,   14,   14,
];
// section 5: fallback
// section 6: symbol names
  "$",             "PLUS",          "ID",            "error",       
  "s",             "e",             "t",           
// section 7: rule names
 /*   0 */ "s ::= e",
 /*   1 */ "e ::= e PLUS t",
 /*   2 */ "e ::= t",
 /*   3 */ "t ::= ID",
// section 8: destructor cases
// section 9: stack overflow
// section 10: rule info
  { lhs: 4, nrhs: 1 },
  { lhs: 5, nrhs: 3 },
  { lhs: 5, nrhs: 1 },
  { lhs: 6, nrhs: 1 },
// section 11: reduce cases
      default:
      /* (0) s ::= e */ this.yytestcase(yyruleno==0);
      /* (1) e ::= e PLUS t */ this.yytestcase(yyruleno==1);
      /* (2) e ::= t (OPTIMIZED OUT) */ assert(yyruleno!=2);
      /* (3) t ::= ID */ this.yytestcase(yyruleno==3);
        break;
// section 12: parse failure
// section 13: syntax error
  throw this.yySyntaxErrorObject(yymajor, yyminor);
// section 14: parse accept
// section 15: code
// the rest, after section 15: copied after the %code
