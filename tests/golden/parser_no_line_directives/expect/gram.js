// Shows where each generated part goes; not a working parser.
// section 1: include
x
// section 2: token codes
this.A                              =  1;
// section 3: constants
this.YYNOCODE = 5;
this.YYSTACKDEPTH = 100;
this.YYFALLBACK = false;
this.YYNSTATE            = 2;
this.YYNRULE             = 1;
this.YY_MAX_SHIFT        = 1;
this.YY_MIN_SHIFTREDUCE  = 2;
this.YY_MAX_SHIFTREDUCE  = 2;
this.YY_MIN_REDUCE       = 3;
this.YY_MAX_REDUCE       = 3;
this.YY_ERROR_ACTION     = 4;
this.YY_ACCEPT_ACTION    = 5;
this.YY_NO_ACTION        = 6;
// section 4: packed tables
this.yy_action = [
 /*     0 */     1,    5,    3,
];
this.yy_lookahead = [
 /*     0 */     1,    3,    0,
];
this.YY_SHIFT_USE_DFLT = 3;
this.YY_SHIFT_COUNT    = 1;
this.YY_SHIFT_MIN      = -1;
this.YY_SHIFT_MAX      = 2;
this.yy_shift_ofst = [
 /*     0 */    -1,    2,
];
this.YY_REDUCE_USE_DFLT = -3;
this.YY_REDUCE_COUNT = 0;
this.YY_REDUCE_MIN   = -2;
this.YY_REDUCE_MAX   = 0;
this.yy_reduce_ofst = [
 /*     0 */    -2,
];
this.yy_default = [
 /*     0 */     4,    4,
];
// section 5: fallback
// section 6: symbol names
  "$",             "A",             "error",         "s",           
// section 7: rule names
 /*   0 */ "s ::= A",
// section 8: destructor cases
// section 9: stack overflow
// section 10: rule info
  { lhs: 3, nrhs: 1 },
// section 11: reduce cases
      case 0: /* s ::= A */
{ f(this.yystack[this.yyidx + 0].minor); }
        break;
      default:
        break;
// section 12: parse failure
// section 13: syntax error
  throw this.yySyntaxErrorObject(yymajor, yyminor);
// section 14: parse accept
// section 15: code
// the rest, after section 15: copied after the %code
