// Evaluates 10-4-3 with the grammar that has reduce-reduce conflicts too.
import Calc from './rr.y';
import { evaluate } from './evaluate.js';

console.log(evaluate(Calc));
