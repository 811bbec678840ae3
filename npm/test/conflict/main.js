// Evaluates 10-4-3 with the grammar whose conflict is resolved by shifting.
import Calc from './calc.y';

const parser = new Calc();
for (const n of [10, 4]) {
  parser.parse(Calc.NUM, n);
  parser.parse(Calc.MINUS);
}
parser.parse(Calc.NUM, 3);
console.log(parser.parse(0));
