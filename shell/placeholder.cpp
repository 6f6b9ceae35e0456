// An empty function: calling it does nothing and returns at once.
void zentrovaShellPlaceholder() {}
