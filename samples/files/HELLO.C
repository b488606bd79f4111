#include <stdio.h>

/* Prints a greeting and the arguments it was given. */
int main(int argc, char *argv[])
{
    int i;

    printf("Hello from the sample archive.\n");
    for (i = 1; i < argc; i++)
        printf("argument %d: %s\n", i, argv[i]);
    return 0;
}
