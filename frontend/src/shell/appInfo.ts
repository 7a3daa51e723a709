/** The application's version; the back end's update check carries the same number. */
export const APP_VERSION = "0.1.9";

export const LOGO_URL = "/logo-128.png";

/** The download section of the product's web site, offered when an in-app install fails. */
export const DOWNLOAD_PAGE_URL = "https://tavrine.app/#download";
