// 10-4-3 with a parser whose conflict on MINUS is resolved by shifting:
// 10-(4-3), which is 9.
export function evaluate(Calc) {
  const parser = new Calc();
  for (const n of [10, 4]) {
    parser.parse(Calc.NUM, n);
    parser.parse(Calc.MINUS);
  }
  parser.parse(Calc.NUM, 3);
  return parser.parse(0);
}
