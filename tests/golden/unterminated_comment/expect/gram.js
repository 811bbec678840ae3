// a working parser
