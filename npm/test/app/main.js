// Evaluates the expression of the command line with the imported grammar.
import Calc from './calc.y';

const ops = { '+': Calc.PLUS, '-': Calc.MINUS, '*': Calc.TIMES, '(': Calc.LPAREN, ')': Calc.RPAREN };
const parser = new Calc();
for (const tok of process.argv[2].match(/\d+|\S/g)) {
  if (/\d/.test(tok)) parser.parse(Calc.NUM, Number(tok));
  else parser.parse(ops[tok]);
}
console.log(parser.parse(0));
