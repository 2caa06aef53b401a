// A bounded wait for something the browser delivers by an event: it sleeps
// until notify() or its deadline, never polls.
export class Waiter {
  private wake: () => void = () => {};

  notify(): void {
    this.wake();
  }

  // Returns once `done()` holds or `milliseconds` have passed.
  async until(done: () => boolean, milliseconds: number): Promise<void> {
    const deadline = performance.now() + milliseconds;
    while (!done()) {
      const left = deadline - performance.now();
      if (left <= 0) return;
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.wake = () => {
          clearTimeout(timer);
          resolve();
        };
      });
      this.wake = () => {};
    }
  }
}
