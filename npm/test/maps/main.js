// Parses the one number of the command line.
import Calc from './calc.y';

const parser = new Calc();
parser.parse(Calc.NUM, Number(process.argv[2]));
console.log(parser.parse(0));
