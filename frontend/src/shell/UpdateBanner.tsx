// Placeholder until the update banner itself is built; it draws nothing, as the banner does without an update.
export function UpdateBanner() {
  return null;
}
