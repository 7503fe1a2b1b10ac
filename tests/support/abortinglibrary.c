/* A library that ends whatever process loads it. */
#include <stdlib.h>

__attribute__((constructor)) static void end_the_process(void) { abort(); }
