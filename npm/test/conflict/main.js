// Evaluates 10-4-3 with the grammar whose conflict is resolved by shifting.
import Calc from './calc.y';
import { evaluate } from './evaluate.js';

console.log(evaluate(Calc));
