/* A Windows program that does nothing: what Wine's start-up costs in time and memory
 * before a program does any work of its own, the floor under every row of
 * bench-recovery.sh. */
int main(void) { return 0; }
