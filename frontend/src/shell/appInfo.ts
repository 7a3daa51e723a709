/** The application's version; the back end's update check carries the same number. */
export const APP_VERSION = "0.1.9";

export const LOGO_URL = "/logo-128.png";
