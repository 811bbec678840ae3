// Imports the grammar with an error: the build must fail.
import Calc from './calc.y';

console.log(typeof Calc);
