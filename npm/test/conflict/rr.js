// Evaluates 10-4-3 with the grammar of reduce-reduce conflicts too.
import Calc from './rr.y';

const parser = new Calc();
for (const n of [10, 4]) {
  parser.parse(Calc.NUM, n);
  parser.parse(Calc.MINUS);
}
parser.parse(Calc.NUM, 3);
console.log(parser.parse(0));
